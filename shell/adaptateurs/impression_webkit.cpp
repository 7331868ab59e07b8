/*
 * Carries the orientation announced by the page into WebKit's print operation. The script message
 * sets a flag, and a hook on the print signal later reads it, prepares the page setup and clears
 * it, so the message must arrive before the print starts. Both callbacks hold a raw pointer to
 * this object, which must therefore outlive them.
 */
#include "adaptateurs/impression_webkit.h"

namespace ordalis::plateforme {

void ImpressionWebKit::installer(WebKitUserContentManager* contenu) {
  std::string signal = std::string("script-message-received::") + kCanalImpression;
  g_signal_connect(contenu, signal.c_str(), G_CALLBACK(sur_orientation), this);
  webkit_user_content_manager_register_script_message_handler(contenu, kCanalImpression);
  // The signal lookup finds nothing until the web view class is initialized, and no view may exist
  // yet; holding a class reference forces that initialization.
  gpointer classe = g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  g_signal_add_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), 0, sur_impression, this, nullptr);
  g_type_class_unref(classe);
}

// Only the exact string "paysage" selects landscape; any other string or a non-string value means
// portrait.
void ImpressionWebKit::sur_orientation(WebKitUserContentManager*, WebKitJavascriptResult* valeur, gpointer moi) {
  JSCValue* v = webkit_javascript_result_get_js_value(valeur);
  bool paysage = false;
  if (jsc_value_is_string(v)) {
    char* texte = jsc_value_to_string(v);
    paysage = g_strcmp0(texte, "paysage") == 0;
    g_free(texte);
  }
  static_cast<ImpressionWebKit*>(moi)->paysage_ = paysage;
}

gboolean ImpressionWebKit::sur_impression(GSignalInvocationHint*, guint n, const GValue* valeurs, gpointer moi) {
  auto* self = static_cast<ImpressionWebKit*>(moi);
  if (n < 2) return TRUE;
  auto* operation = WEBKIT_PRINT_OPERATION(g_value_get_object(&valeurs[1]));
  GtkPageSetup* actuelle = webkit_print_operation_get_page_setup(operation);
  GtkPageSetup* mise_en_page = actuelle ? gtk_page_setup_copy(actuelle) : gtk_page_setup_new();
  gtk_page_setup_set_orientation(mise_en_page,
                                 self->paysage_ ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  webkit_print_operation_set_page_setup(operation, mise_en_page);
  g_object_unref(mise_en_page);
  // Without this reset, a landscape request would carry over to a later print that announces
  // nothing.
  self->paysage_ = false;
  return TRUE;  // le crochet reste en place pour les impressions suivantes
}

Statut ImpressionWebKit::imprimer(void* vue) {
  if (!vue || !WEBKIT_IS_WEB_VIEW(vue)) return Statut::erreur("impression : aucune vue à imprimer");
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(vue), "window.print()", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  return Statut::ok();
}

}  // namespace ordalis::plateforme
