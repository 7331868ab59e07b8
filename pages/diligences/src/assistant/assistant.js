// Assistant IA facultatif (page « ai ») : choix du service, clé de l'utilisateur, accord avant tout
// envoi, conversation. Rien ne part sans clé ni accord, et jamais le contenu des dossiers.
// Publie : aiProviders, aiCurrentModel, aiApiKeys, aiModeles, aiAccords, aiConversationHistory,
// aiSending, aiChargerCles, aiLoadSavedSettings, aiSelectModel, aiModeleDe, aiValidateKey,
// aiToggleKey, aiSaveKey, aiAccord, aiRetirerAccord, aiMajAccord, aiCallAPI, aiSendMsg,
// aiAddBubble (son contenu : un texte ou un fragment html`…`).
// Les clés ne vont qu'au trousseau du système (window.ordalisCles, édition de bureau) ; dans
// l'édition web elles restent en mémoire le temps de la page.
// Attend : fmtDate, sjAuDemarrage, sjIso, toast.
'use strict';

// Les services : nom, société, lieu (montré dans l'accord), modèle conseillé, début d'une clé
// valide (ou longueur minimale), adresse de l'interface (un réglage).
const aiProviders = {
  anthropic: { name: 'Claude', soc: 'Anthropic', lieu: 'société établie aux États-Unis', defaut: 'claude-sonnet-5-5', prefixe: 'sk-ant-', hote: 'https://api.anthropic.com' },
  openai: { name: 'ChatGPT', soc: 'OpenAI', lieu: 'société établie aux États-Unis', defaut: 'gpt-5', prefixe: 'sk-', hote: 'https://api.openai.com' },
  google: { name: 'Gemini', soc: 'Google', lieu: 'société établie aux États-Unis', defaut: 'gemini-flash-latest', prefixe: 'AIza', hote: 'https://generativelanguage.googleapis.com' },
  mistral: { name: 'Mistral', soc: 'Mistral AI', lieu: 'société établie en France', defaut: 'mistral-large-latest', longueurMin: 21, hote: 'https://api.mistral.ai' },
  deepseek: { name: 'DeepSeek', soc: 'DeepSeek', lieu: 'société établie en Chine', defaut: 'deepseek-chat', prefixe: 'sk-', hote: 'https://api.deepseek.com' },
  perplexity: { name: 'Perplexity', soc: 'Perplexity AI', lieu: 'société établie aux États-Unis', defaut: 'sonar-pro', prefixe: 'pplx-', hote: 'https://api.perplexity.ai' },
};

let aiCurrentModel = { provider: 'anthropic', model: 'claude-sonnet-5-5' };
let aiApiKeys = {};
let aiModeles = {};
let aiAccords = {};
let aiConversationHistory = [];
let aiSending = false;
// Vrai quand le trousseau a été lu à l'ouverture : sinon l'enregistrement relit avant d'écrire.
let _aiTrousseauLu = false;

const _AI_SYSTEME = "Vous êtes un assistant juridique expert en droit français. Aidez les juristes avec l'analyse de litiges, rédaction d'actes, délais de prescription et stratégie procédurale. Réponses précises et professionnelles en markdown.";
const _AI_OEIL = html`<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/></svg>`;
const _AI_OEIL_BARRE = html`<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/><path d="M3 3l18 18"/></svg>`;


function _aiLireJson(cle, defaut) {
  try {
    const brut = localStorage.getItem(cle);
    if (brut === null) return defaut;
    const v = JSON.parse(brut);
    return v && typeof v === 'object' && !Array.isArray(v) ? v : defaut;
  } catch (e) { return defaut; }
}

function _aiEcrire(cle, valeur) {
  try { localStorage.setItem(cle, JSON.stringify(valeur)); } catch (e) { /* choix gardé pour la séance */ }
}

function _aiSansAncien() {
  try { localStorage.removeItem('sj_ai_keys'); } catch (e) { /* il sera retiré au prochain chargement */ }
}

// Garde les seules entrées texte non vides : un objet lu ailleurs n'apporte rien d'autre.
function _aiCles(objet) {
  const r = {};
  if (!objet || typeof objet !== 'object') return r;
  Object.keys(objet).forEach(function (k) {
    if (typeof objet[k] === 'string' && objet[k].trim()) r[k] = objet[k];
  });
  return r;
}

function _aiMemes(a, b) {
  const ka = Object.keys(a), kb = Object.keys(b);
  return ka.length === kb.length && ka.every(function (k) { return b[k] === a[k]; });
}

function _aiAujourdhui() { return sjIso(new Date()); }

// Les clés : celles du trousseau, plus celles qu'une version antérieure a laissées dans le stockage
// de la page, déplacées au trousseau (qui l'emporte pour un même service).
function aiChargerCles() {
  const anciennes = _aiCles(_aiLireJson('sj_ai_keys', {}));
  const cles = window.ordalisCles;
  if (!cles || typeof cles.lire !== 'function') {
    _aiSansAncien();
    return Promise.resolve(anciennes);
  }
  return Promise.resolve().then(function () { return cles.lire(); }).then(function (lues) {
    _aiTrousseauLu = true;
    const rangees = _aiCles(lues);
    if (!Object.keys(anciennes).length) return rangees;
    const fusion = Object.assign({}, anciennes, rangees);
    return Promise.resolve(cles.ecrire(fusion)).then(function () { return cles.lire(); }).then(function (relues) {
      relues = _aiCles(relues);
      if (_aiMemes(relues, fusion)) _aiSansAncien();
      return relues;
    });
  }).catch(function (e) {
    console.warn('[Ordalis] trousseau des clés d\'IA indisponible :', e && e.message ? e.message : String(e));
    return anciennes;
  });
}

function aiModeleDe(provider) {
  const p = aiProviders[provider];
  return aiModeles[provider] || (p ? p.defaut : '');
}

function aiValidateKey(provider) {
  const champ = document.getElementById('ai-apikey-' + provider);
  const statut = document.getElementById('ai-apikey-status-' + provider);
  const p = aiProviders[provider];
  if (!champ || !statut || !p) return;
  const cle = champ.value.trim();
  if (!cle) {
    statut.className = 'ai-apikey-status empty';
    statut.textContent = '○ Aucune clé configurée';
    return;
  }
  const valide = p.prefixe ? cle.indexOf(p.prefixe) === 0 : cle.length >= p.longueurMin;
  statut.className = 'ai-apikey-status ' + (valide ? 'valid' : 'invalid');
  statut.textContent = valide ? '✓ Format valide' : '✕ Format incorrect';
}

function aiToggleKey(fieldId, button) {
  const champ = document.getElementById(fieldId);
  if (!champ) return;
  const montrer = champ.type === 'password';
  champ.type = montrer ? 'text' : 'password';
  if (button) button.innerHTML = montrer ? _AI_OEIL_BARRE : _AI_OEIL;
}

function _aiMajBadges(texte) {
  const label = document.getElementById('ai-apikey-provider-label');
  const badge = document.getElementById('ai-model-badge-2');
  if (label) label.textContent = texte;
  if (badge) badge.textContent = texte;
}

function aiSelectModel(option) {
  if (!option) return;
  const provider = option.getAttribute('data-provider');
  const p = aiProviders[provider];
  if (!p) return;
  Array.prototype.forEach.call(document.querySelectorAll('.ai-model-option'), function (o) {
    const choisi = o === option;
    o.classList.toggle('selected', choisi);
    o.setAttribute('aria-pressed', choisi ? 'true' : 'false');
    const coche = o.querySelector('.ai-model-check');
    if (coche) coche.textContent = choisi ? '✓' : '';
  });
  aiCurrentModel = { provider: provider, model: aiModeleDe(provider) };
  const precis = document.getElementById('ai-model-precis');
  if (precis) { precis.value = aiModeles[provider] || ''; precis.placeholder = p.defaut; }
  Object.keys(aiProviders).forEach(function (k) {
    const g = document.getElementById('ai-apikey-group-' + k);
    if (g) g.hidden = k !== provider;
  });
  _aiMajBadges(p.name);
  _aiEcrire('sj_ai_model', { model: aiCurrentModel.model, provider: provider });
  aiMajAccord();
}

function aiLoadSavedSettings() {
  const lieu = document.getElementById('ai-cle-lieu');
  if (lieu) lieu.hidden = !window.ordalisCles;
  aiModeles = {};
  const modeles = _aiLireJson('sj_ai_modeles', {});
  Object.keys(modeles).forEach(function (k) { if (aiProviders[k] && typeof modeles[k] === 'string' && modeles[k]) aiModeles[k] = modeles[k]; });
  aiAccords = {};
  const accords = _aiLireJson('sj_ai_accords', {});
  Object.keys(accords).forEach(function (k) { if (aiProviders[k] && typeof accords[k] === 'string') aiAccords[k] = accords[k]; });
  const choix = _aiLireJson('sj_ai_model', {});
  const provider = aiProviders[choix.provider] ? choix.provider : 'anthropic';
  const option = document.querySelector('.ai-model-option[data-provider="' + provider + '"]');
  if (option) aiSelectModel(option);
  else aiCurrentModel = { provider: provider, model: aiModeleDe(provider) };
  return aiChargerCles().then(function (cles) {
    aiApiKeys = Object.assign({}, cles);
    Object.keys(aiApiKeys).forEach(function (k) {
      const champ = document.getElementById('ai-apikey-' + k);
      if (!champ) return;
      champ.value = aiApiKeys[k];
      aiValidateKey(k);
    });
  });
}

// Les clés à écrire : le trousseau relu quand il n'a pas pu l'être à l'ouverture, pour ne jamais
// effacer les clés des autres services avec une liste incomplète.
function _aiClesAEcrire(cles) {
  if (_aiTrousseauLu) return Promise.resolve(Object.assign({}, aiApiKeys));
  return Promise.resolve().then(function () { return cles.lire(); }).then(function (lues) {
    _aiTrousseauLu = true;
    const r = Object.assign(_aiCles(lues), aiApiKeys);
    if (!aiApiKeys[aiCurrentModel.provider]) delete r[aiCurrentModel.provider];
    return r;
  });
}

function aiSaveKey() {
  const provider = aiCurrentModel.provider;
  const champ = document.getElementById('ai-apikey-' + provider);
  const cle = champ ? champ.value.trim() : '';
  if (cle) aiApiKeys[provider] = cle; else delete aiApiKeys[provider];
  const bouton = document.querySelector('.ai-apikey-save-btn');
  function montrer(texte, ok) {
    if (!bouton) return;
    if (bouton._aiMinuterie) clearTimeout(bouton._aiMinuterie);
    else bouton._aiTexte = bouton.textContent;
    bouton.textContent = texte;
    bouton.style.background = ok ? 'var(--success)' : '';
    bouton._aiMinuterie = setTimeout(function () {
      bouton.textContent = bouton._aiTexte;
      bouton.style.background = '';
      bouton._aiMinuterie = null;
    }, 2000);
  }
  const cles = window.ordalisCles;
  if (!cles || typeof cles.ecrire !== 'function') {
    montrer('Non enregistrée', false);
    return Promise.resolve(false);
  }
  return _aiClesAEcrire(cles).then(function (objet) {
    return Promise.resolve(cles.ecrire(objet)).then(function () {
      aiApiKeys = objet;
      _aiSansAncien();
      montrer('Sauvegardée !', true);
      return true;
    });
  }).catch(function (e) {
    console.warn('[Ordalis] clé d\'IA non enregistrée :', e && e.message ? e.message : String(e));
    montrer('Non enregistrée', false);
    return false;
  });
}

// ---- Accord de l'utilisateur ----

let _aiDialogue = null;  // { fond, finir(resultat) } pendant qu'une demande d'accord est ouverte

// Échap est pris avant tout autre gestionnaire de la page, et gardé, tant que l'accord est demandé.
sjAuDemarrage(function () {
  window.addEventListener('keydown', function (e) {
    if (!_aiDialogue || e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    _aiDialogue.finir(false);
  }, true);
});

function aiAccord(provider) {
  if (aiAccords[provider]) return Promise.resolve(true);
  const p = aiProviders[provider];
  if (!p || !document.body) return Promise.resolve(false);
  if (_aiDialogue) _aiDialogue.finir(false);
  return new Promise(function (resoudre) {
    const nom = p.name, soc = p.soc, lieu = p.lieu;
    const avant = document.activeElement;
    const fond = document.createElement('div');
    fond.id = 'ai-accord-fond';
    fond.innerHTML = html`<div id="ai-accord" role="dialog" aria-modal="true" aria-labelledby="ai-accord-titre"><h3 id="ai-accord-titre">Envoyer votre question à ${
      nom} ?</h3><p>L'assistant n'est pas dans Ordalis : votre question part <b>par internet</b> vers ${soc} (${lieu}), avec votre propre clé, pour qu'il rédige une réponse.</p><ul><li><b>Ce qui est envoyé :</b> le texte que vous écrivez et les derniers échanges de la conversation. Ordalis n'ajoute jamais, de lui-même, le contenu de vos dossiers.</li><li><b>Ce qui reste chez vous :</b> votre clé, qui n'est transmise qu'à ${
      soc}, et toutes vos données. L'éditeur d’Ordalis ne reçoit rien.</li><li><b>Prudence :</b> n'écrivez pas d'informations confidentielles ou permettant d'identifier un client (secret professionnel, RGPD). Leur traitement dépend des conditions de ${
      soc}.</li><li><b>Réponses :</b> générées automatiquement, elles peuvent être inexactes et ne constituent pas un conseil juridique. Vérifiez-les.</li></ul><p><a href="confidentialite.html#ia" target="_blank" rel="noopener">Lire la politique de confidentialité</a></p><div class="ma"><button type="button" class="btn btn-e" id="ai-accord-non">Annuler</button><button type="button" class="btn btn-g" id="ai-accord-oui">J'autorise l'envoi à ${
      nom}</button></div></div>`;
    function finir(ok) {
      if (!_aiDialogue || _aiDialogue.fond !== fond) return;
      _aiDialogue = null;
      if (fond.parentNode) fond.parentNode.removeChild(fond);
      if (ok) {
        aiAccords[provider] = _aiAujourdhui();
        _aiEcrire('sj_ai_accords', aiAccords);
        aiMajAccord();
      }
      if (avant && typeof avant.focus === 'function' && document.contains(avant)) { try { avant.focus(); } catch (e) { /* rien */ } }
      resoudre(ok);
    }
    _aiDialogue = { fond: fond, finir: finir };
    document.body.appendChild(fond);
    fond.querySelector('#ai-accord-non').addEventListener('click', function () { finir(false); });
    fond.querySelector('#ai-accord-oui').addEventListener('click', function () { finir(true); });
    fond.querySelector('#ai-accord-non').focus();
  });
}


function aiMajAccord() {
  const ligne = document.getElementById('ai-accord-etat');
  const p = aiProviders[aiCurrentModel.provider];
  if (!ligne || !p) return;
  const date = aiAccords[aiCurrentModel.provider];
  if (date) {
    ligne.innerHTML = html`Envoi à ${p.name} autorisé le ${fmtDate(date)}. <a href="#" id="ai-retirer-accord">Retirer mon autorisation</a>`;
    ligne.querySelector('#ai-retirer-accord').addEventListener('click', function (e) { e.preventDefault(); aiRetirerAccord(); });
  } else {
    ligne.textContent = 'Rien n\'est envoyé à ' + p.name + ' tant que vous ne l\'avez pas autorisé.';
  }
}

function aiRetirerAccord() {
  const provider = aiCurrentModel.provider;
  const p = aiProviders[provider];
  delete aiAccords[provider];
  _aiEcrire('sj_ai_accords', aiAccords);
  aiMajAccord();
  if (p) toast('Autorisation retirée : Ordalis vous la redemandera avant le prochain envoi à ' + p.name);
}

// ---- Appel du service ----

// Une conversation commence par une question, et certains services refusent deux messages de même
// rôle à la suite (une question restée sans réponse) : ils sont joints.
function _aiAlterner(messages) {
  const r = [];
  messages.forEach(function (m) {
    if (!r.length && m.role !== 'user') return;
    const dernier = r[r.length - 1];
    if (dernier && dernier.role === m.role) dernier.content += '\n\n' + m.content;
    else r.push({ role: m.role, content: m.content });
  });
  return r;
}

function _aiSources(json, texte) {
  let sources = Array.isArray(json.citations) ? json.citations
    : Array.isArray(json.search_results) ? json.search_results.map(function (s) { return s && s.url; }) : [];
  sources = sources.filter(function (s) { return typeof s === 'string' && s; });
  if (!sources.length) return texte;
  return texte + '\n\nSources :\n' + sources.slice(0, 8).map(function (s, i) { return '[' + (i + 1) + '] ' + s; }).join('\n');
}

// La requête de chaque service : adresse, en-têtes, corps, et la lecture de la réponse.
function _aiRequete(provider, modele, cle, messages) {
  const histo = messages.map(function (m) { return { role: m.role, content: m.content }; });
  const avecSysteme = [{ role: 'system', content: _AI_SYSTEME }].concat(histo);
  const bearer = { Authorization: 'Bearer ' + cle };
  const choix = function (j) { return j && j.choices && j.choices[0] && j.choices[0].message ? j.choices[0].message.content : ''; };
  switch (provider) {
    case 'anthropic': {
      const entetes = { 'x-api-key': cle, 'anthropic-version': '2023-06-01', 'anthropic-dangerous-direct-browser-access': 'true' };
      const corps = { model: modele, max_tokens: 16000, system: _AI_SYSTEME, messages: _aiAlterner(histo) };
      if (modele === 'claude-sonnet-5-5') {
        entetes['anthropic-beta'] = 'server-side-fallback-2026-07-01';
        corps.fallbacks = 'default';
      }
      return { chemin: '/v1/messages', entetes: entetes, corps: corps, lire: function (j) {
        if (j.stop_reason === 'refusal') {
          const expl = j.stop_details && j.stop_details.explanation;
          throw new Error('Le modèle a décliné cette demande' + (expl ? ' : ' + expl : '.'));
        }
        return (Array.isArray(j.content) ? j.content : []).filter(function (b) { return b && b.type === 'text'; })
          .map(function (b) { return b.text; }).join('');
      } };
    }
    case 'openai':
      return { chemin: '/v1/chat/completions', entetes: bearer, corps: { model: modele, max_completion_tokens: 8000, messages: avecSysteme }, lire: choix };
    case 'google':
      return { chemin: '/v1beta/models/' + encodeURIComponent(modele) + ':generateContent', entetes: { 'x-goog-api-key': cle },
        corps: {
          system_instruction: { parts: [{ text: _AI_SYSTEME }] },
          contents: _aiAlterner(histo).map(function (m) { return { role: m.role === 'assistant' ? 'model' : 'user', parts: [{ text: m.content }] }; }),
          generationConfig: { maxOutputTokens: 2048 },
        },
        lire: function (j) {
          const c = j.candidates && j.candidates[0] && j.candidates[0].content;
          const texte = c && Array.isArray(c.parts) ? c.parts.map(function (x) { return x && x.text ? x.text : ''; }).join('') : '';
          if (!texte) {
            const raison = j.promptFeedback && j.promptFeedback.blockReason;
            throw new Error('Réponse vide de Gemini' + (raison ? ' (bloquée : ' + raison + ')' : ''));
          }
          return texte;
        } };
    case 'mistral':
      return { chemin: '/v1/chat/completions', entetes: bearer, corps: { model: modele, max_tokens: 2048, messages: avecSysteme }, lire: choix };
    case 'deepseek':
      return { chemin: '/chat/completions', entetes: bearer, corps: { model: modele, max_tokens: 4000, messages: avecSysteme },
        lire: function (j) { return _aiSources(j, choix(j)); } };
    case 'perplexity':
      return { chemin: '/chat/completions', entetes: bearer,
        corps: { model: modele, max_tokens: 4000, messages: [{ role: 'system', content: _AI_SYSTEME }].concat(_aiAlterner(histo)) },
        lire: function (j) { return _aiSources(j, choix(j)); } };
    default:
      return null;
  }
}

// Le texte de la réponse du service choisi ; échoue avec un message à montrer. Ni clé ni accord :
// rien ne part, quel que soit l'appelant.
function aiCallAPI(messages) {
  const provider = aiCurrentModel.provider;
  const p = aiProviders[provider];
  if (!p) return Promise.reject(new Error('Fournisseur non pris en charge : ' + provider));
  const cle = aiApiKeys[provider];
  if (!cle) return Promise.reject(new Error('Aucune clé API configurée pour ' + p.name + '. Entrez votre clé dans le panneau de gauche.'));
  if (!aiAccords[provider]) return Promise.reject(new Error('Rien n\'est envoyé à ' + p.name + ' tant que vous ne l\'avez pas autorisé.'));
  const r = _aiRequete(provider, aiModeleDe(provider), cle, Array.isArray(messages) ? messages : []);
  const entetes = Object.assign({ 'Content-Type': 'application/json' }, r.entetes);
  return fetch(p.hote + r.chemin, { method: 'POST', headers: entetes, body: JSON.stringify(r.corps) }).then(function (rep) {
    if (!rep.ok) {
      return rep.text().then(function (t) {
        let message = '';
        try { const j = JSON.parse(t); message = j && j.error && typeof j.error.message === 'string' ? j.error.message : ''; } catch (e) { /* pas du JSON */ }
        throw new Error(message || 'Erreur ' + rep.status);
      });
    }
    return rep.json().then(function (j) { return r.lire(j || {}); });
  });
}

// ---- Conversation ----

// Un texte en fragment html`…` ; avec `gras`, **…** devient du gras et chaque fin de ligne un <br>.
function _aiTexteEnBalisage(texte, gras) {
  const s = String(texte === undefined || texte === null ? '' : texte);
  if (!gras) return html`${s}`;
  const lignes = function (t) { return t.split(/\r?\n/).map(function (l, i) { return i ? html`<br>${l}` : l; }); };
  const morceaux = [], re = /\*\*([\s\S]+?)\*\*/g;
  let k = 0, m;
  while ((m = re.exec(s)) !== null) {
    morceaux.push(lignes(s.slice(k, m.index)), html`<b>${lignes(m[1])}</b>`);
    k = re.lastIndex;
  }
  morceaux.push(lignes(s.slice(k)));
  return html`${morceaux}`;
}

function aiAddBubble(role, markup) {
  const zone = document.getElementById('ai-msgs');
  if (!zone) return null;
  const moi = role === 'user';
  const m = document.createElement('div');
  m.className = moi ? 'ai-msg user ai-msg-user' : 'ai-msg assistant ai-msg-assistant';
  m.innerHTML = html`<span class="ai-av" aria-hidden="true">${moi ? 'Moi' : '★'}</span><div class="ai-bulle ai-echange">${markup}</div>`;
  zone.appendChild(m);
  zone.scrollTop = zone.scrollHeight;
  return m;
}

function _aiMessageErreur(message, nom) {
  const n = nom || 'le service';
  const m = String(message || '');
  const bas = m.toLowerCase();
  if (/failed to fetch|networkerror|load failed/.test(bas)) return 'Impossible de joindre ' + n + '. Vérifiez votre clé et votre connexion internet.';
  if (bas === 'erreur 401' || bas === 'erreur 403' || /invalid|not valid|authentication|unauthorized/.test(bas)) {
    return 'Clé refusée par ' + n + ' : vérifiez-la dans le panneau de gauche. (' + m + ')';
  }
  if (bas === 'erreur 429' || /quota|rate limit|insufficient/.test(bas)) return n + ' refuse pour l\'instant : quota ou crédit épuisé. (' + m + ')';
  return m || 'Impossible de contacter l\'API.';
}

function _aiDanger(balisage) {
  return html`<span class="ai-erreur">${balisage}</span>`;
}

function _aiRemettreChamp(champ) {
  champ.value = '';
  champ.style.height = '';
}

function aiSendMsg() {
  const champ = document.getElementById('ai-input-2');
  if (aiSending || !champ) return Promise.resolve();
  const question = champ.value.trim();
  if (!question) return Promise.resolve();
  const provider = aiCurrentModel.provider;
  const p = aiProviders[provider] || { name: 'le service' };
  let accord = Promise.resolve(true);
  if (aiApiKeys[provider] && !aiAccords[provider]) {
    aiSending = true;
    accord = aiAccord(provider).then(function (ok) { aiSending = false; return ok; });
  }
  return accord.then(function (ok) {
    if (!ok) return;
    _aiRemettreChamp(champ);
    if (!aiApiKeys[provider]) {
      aiAddBubble('user', _aiTexteEnBalisage(question));
      aiAddBubble('assistant', _aiDanger(html`⚠ Aucune clé API configurée pour <b>${p.name}</b>.<br><br>Entrez votre clé dans le panneau de gauche.`));
      return;
    }
    aiAddBubble('user', _aiTexteEnBalisage(question));
    aiConversationHistory.push({ role: 'user', content: question });
    const attente = aiAddBubble('assistant', html`<span class="ai-attente">Réflexion en cours…</span>`);
    aiSending = true;
    return aiCallAPI(aiConversationHistory.slice(-10)).then(function (texte) {
      aiConversationHistory.push({ role: 'assistant', content: texte });
      if (attente && attente.parentNode) attente.parentNode.removeChild(attente);
      aiAddBubble('assistant', _aiTexteEnBalisage(texte, true));
    }, function (e) {
      if (attente && attente.parentNode) attente.parentNode.removeChild(attente);
      // Le message vient souvent du service lui-même : du texte, jamais du balisage.
      aiAddBubble('assistant', _aiDanger(_aiMessageErreur(e && e.message, p.name)));
    }).then(function () {
      aiSending = false;
      const badge = document.getElementById('ai-model-badge-2');
      if (badge) badge.textContent = p.name;
    });
  });
}

function _aiEffacer() {
  aiConversationHistory = [];
  const zone = document.getElementById('ai-msgs');
  if (zone) zone.innerHTML = '';
  aiAddBubble('assistant', html`<b>Assistant juridique IA</b><br>Conversation effacée. Posez une nouvelle question.`);
}

// Branchements de la page, puis réglages et clés à l'ouverture du document.
sjAuDemarrage(function () {
  Array.prototype.forEach.call(document.querySelectorAll('.ai-model-option'), function (o) {
    o.addEventListener('click', function () { aiSelectModel(o); });
    o.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); aiSelectModel(o); }
    });
  });
  Object.keys(aiProviders).forEach(function (k) {
    const champ = document.getElementById('ai-apikey-' + k);
    if (champ) champ.addEventListener('input', function () { aiValidateKey(k); });
  });
  Array.prototype.forEach.call(document.querySelectorAll('.ai-oeil'), function (b) {
    b.innerHTML = _AI_OEIL;
    b.addEventListener('click', function () { aiToggleKey(b.getAttribute('data-champ'), b); });
  });
  const enregistrer = document.querySelector('.ai-apikey-save-btn');
  if (enregistrer) enregistrer.addEventListener('click', function () { aiSaveKey(); });
  const precis = document.getElementById('ai-model-precis');
  if (precis) {
    precis.addEventListener('input', function () {
      const provider = aiCurrentModel.provider;
      const v = precis.value.trim();
      if (v) aiModeles[provider] = v; else delete aiModeles[provider];
      aiCurrentModel.model = aiModeleDe(provider);
      _aiEcrire('sj_ai_modeles', aiModeles);
      _aiEcrire('sj_ai_model', { model: aiCurrentModel.model, provider: provider });
    });
  }
  const champ = document.getElementById('ai-input-2');
  if (champ) {
    champ.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) { e.preventDefault(); aiSendMsg(); }
    });
    champ.addEventListener('input', function () {
      champ.style.height = 'auto';
      champ.style.height = Math.min(champ.scrollHeight, 120) + 'px';
    });
  }
  const envoyer = document.getElementById('ai-send-btn');
  if (envoyer) envoyer.addEventListener('click', function () { aiSendMsg(); });
  const effacer = document.getElementById('ai-clear-btn');
  if (effacer) effacer.addEventListener('click', _aiEffacer);
  document.addEventListener('DOMContentLoaded', function () {
    if (document.getElementById('page-ai')) aiLoadSavedSettings();
  });
});
