// pages/quantieme/sorties.js — les sorties du dossier ouvert vers les autres programmes : fichier
// d'agenda (.ics, avec la fenêtre qui demande le nom et le côté), tableaux CSV, note Markdown et liste
// des pièces copiées. Les fichiers partent par telechargerFichier (dans l'édition de bureau, une boîte
// d'enregistrement) ; le message n'est donné qu'une fois le fichier écrit, jamais après une annulation.
// Publie (dans window.Quantieme) : copier, exporterICS, exporterICSDirect, exporterCSV, csvDossier,
// exporterCSVDossier, csvAgenda, markdownDossier, copierMarkdown, copierListePieces,
// majExportCalendrier.
// Attend : telechargement.js, exports.js, outils.js, app.js, points.js ; à l'appel : rafraichir, deposerSecours, et
// les crochets facultatifs synchroniserPortefeuille, lignesVueAgenda, dessinerPanneau.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const surAppareilApple = () => /iPhone|iPad|iPod/.test(global.navigator.userAgent || '') ||
    (global.navigator.platform === 'MacIntel' && global.navigator.maxTouchPoints > 1);

  // Le presse-papiers a refusé : le texte s'affiche, sélectionné, pour être copié à la main.
  function montrerTexteManuel(texte) {
    let zone = Q.$('copie-manuelle');
    if (!zone) {
      zone = document.createElement('div');
      zone.id = 'copie-manuelle';
      zone.className = 'bandeau copie-manuelle';
      zone.setAttribute('role', 'region');
      zone.setAttribute('aria-label', 'Texte à copier');
      document.body.appendChild(zone);
    }
    zone.innerHTML = html`<p><b>La copie automatique a échoué.</b> Sélectionnez le texte ci-dessous et copiez-le (Ctrl C).</p><textarea id="copie-manuelle-texte" readonly rows="8" aria-label="Texte à copier">${
      texte}</textarea><button type="button" id="bt-copie-fermer">Fermer</button>`;
    zone.hidden = false;
    const champ = Q.$('copie-manuelle-texte');
    champ.focus();
    champ.select();
    Q.$('bt-copie-fermer').addEventListener('click', () => { zone.hidden = true; zone.innerHTML = ''; });
  }

  // Copie `texte` ; le message ne s'affiche que si la copie a réussi. Rend une promesse de réussite.
  function copier(texte, message) {
    const nav = global.navigator;
    const copie = nav.clipboard && typeof nav.clipboard.writeText === 'function'
      ? nav.clipboard.writeText(texte) : Promise.reject(new Error('presse-papiers absent'));
    return copie.then(() => { Q.bulle(message); return true; }, () => {
      Q.bulle('La copie a échoué : copiez le texte à la main.');
      montrerTexteManuel(texte);
      return false;
    });
  }

  function dossierOuvert() {
    if (Q.app.procedure && Q.app.depart) return true;
    Q.bulle("Choisissez d'abord une procédure.");
    return false;
  }

  // --- Agenda (.ics) --------------------------------------------------------------------------------

  function questionCote() {
    return (Q.app.procedure.questions || []).find((q) => q.role) || null;
  }

  function coteRepondu(q) {
    const r = Q.app.reponses && Q.app.reponses[q.id];
    return typeof r === 'string' && r !== '';
  }

  function exporterICSDirect() {
    if (!dossierOuvert()) return false;
    const sortie = Q.texteICS(Q.app, new Date());
    if (!sortie) { Q.bulle('Aucune échéance cochée.'); return false; }
    const nom = Q.nomFichierICS(Q.app);
    const n = sortie.nombre;
    telechargerFichier(nom, sortie.texte, 'text/calendar;charset=utf-8').then((ok) => {
      if (!ok) return;  // enregistrement annulé ou échoué : rien n'a été créé
      Q.bulle(surAppareilApple() ? 'Fichier enregistré — ouvrez-le depuis Fichiers pour l\'ajouter au calendrier.'
        : 'Fichier « ' + nom + ' » créé : ' + n + (n > 1 ? ' échéances' : ' échéance') +
          '. Ouvrez-le pour l\'ajouter à votre agenda.');
      const bouton = Q.$('resultat') && Q.$('resultat').querySelector('[data-action="ics"]');
      if (bouton) {
        const avant = bouton.textContent;
        bouton.textContent = '✓ ' + n + (n > 1 ? ' dates exportées' : ' date exportée');
        setTimeout(() => { if (bouton.isConnected) bouton.textContent = avant; }, 4500);
      }
    });
    return true;
  }

  // Le focus revient où il était, et la page là où elle était défilée avant la fenêtre.
  function fermerDialogue(dialogue, focus, defilement) {
    if (dialogue.open) dialogue.close();
    dialogue.remove();
    if (focus && typeof focus.focus === 'function' && focus.isConnected) focus.focus({ preventScroll: true });
    if (typeof defilement === 'number') global.scrollTo(0, defilement);
  }

  // Le nom du dossier précède chaque événement, et le côté décide des délais « à surveiller » : on les
  // demande avant d'écrire le fichier quand ils manquent.
  function exporterICS() {
    if (!dossierOuvert()) return;
    const q = questionCote();
    const nom = (Q.app.dossier || '').trim();
    if (nom && (!q || coteRepondu(q))) { exporterICSDirect(); return; }
    const focus = document.activeElement;
    const defilement = global.scrollY || 0;
    const dialogue = document.createElement('dialog');
    dialogue.id = 'dialogue-ics';
    dialogue.className = 'dialogue';
    dialogue.setAttribute('aria-labelledby', 'ics-titre');
    let choix = '';
    const options = q && !coteRepondu(q)
      ? html`<fieldset class="ics-cote"><legend>${q.texte || ''}</legend>${(q.options || []).map((o) => html`<button type="button" data-option="${o.id}" aria-pressed="false">${
          o.libelle}</button>`)}<button type="button" data-option="" aria-pressed="false">Les deux côtés</button><p class="gris">Les délais de l'autre partie seront marqués « À surveiller » dans votre agenda.</p></fieldset>`
      : '';
    dialogue.innerHTML = html`<h2 id="ics-titre">Avant d'ajouter ces dates à votre agenda</h2><p>Un fichier « .ics » va être téléchargé : ouvrez-le, et votre agenda (Outlook, Google, Apple) proposera d'ajouter les dates. Il ne se met pas à jour tout seul : si une date change, exportez de nouveau ; réimporté, le fichier met à jour les événements déjà ajoutés. L'événement d'une étape retirée depuis reste dans votre agenda : supprimez-le vous-même.</p><label for="ics-nom">Nom du dossier <span class="gris">(il précède chaque événement)</span></label><input id="ics-nom" type="text" value="${
      Q.app.dossier || ''}" placeholder="Dupont c/ SCI Les Tilleuls">${options}<div class="dialogue-actions"><button type="button" data-fin="annuler">Annuler</button><button type="button" class="primaire" data-fin="ajouter">Ajouter à mon agenda</button></div>`;
    document.body.appendChild(dialogue);
    dialogue.addEventListener('cancel', (ev) => { ev.preventDefault(); fermerDialogue(dialogue, focus, defilement); });
    dialogue.addEventListener('click', (ev) => {
      if (ev.target === dialogue) { fermerDialogue(dialogue, focus, defilement); return; }  // le fond
      const opt = ev.target.closest('[data-option]');
      if (opt) {
        choix = opt.dataset.option;
        for (const b of dialogue.querySelectorAll('[data-option]')) b.setAttribute('aria-pressed', String(b === opt));
        return;
      }
      const fin = ev.target.closest('[data-fin]');
      if (!fin) return;
      if (fin.dataset.fin === 'annuler') { fermerDialogue(dialogue, focus, defilement); return; }
      const saisi = Q.$('ics-nom').value.trim();
      if (saisi !== (Q.app.dossier || '').trim()) {
        Q.app.dossier = saisi;
        const champ = Q.$('nom-dossier');
        if (champ) champ.value = saisi;
        Q.crochet('synchroniserPortefeuille');
      }
      if (q && choix) Q.app.reponses[q.id] = choix;  // « Les deux côtés » laisse la question ouverte
      fermerDialogue(dialogue, focus, defilement);
      Q.crochet('rafraichir');
      Q.crochet('deposerSecours');
      exporterICSDirect();
    });
    dialogue.showModal();
    Q.$('ics-nom').focus({ preventScroll: true });
  }

  // Le menu « Ajouter les dates à mon agenda » ne sert à rien sans échéance à exporter.
  function majExportCalendrier(ok) {
    const item = Q.$('menu-ics');
    if (!item) return;
    const pret = ok === undefined ? !!(Q.app.procedure && Q.app.depart) : !!ok;
    item.disabled = !pret || !Q.etapesICS(Q.app).length;
  }

  // --- CSV ------------------------------------------------------------------------------------------

  // Rend la promesse de true/false du fichier écrit.
  function exporterCSV(lignes, nomFichier) {
    return telechargerFichier(nomFichier, Q.texteCSV(lignes), 'text/csv;charset=utf-8');
  }

  function csvDossier() {
    if (!dossierOuvert()) return Promise.resolve(false);
    const maintenant = new Date();
    return exporterCSV(Q.lignesCSVDossier(Q.app, maintenant), Q.nomFichierCSVDossier(Q.app, maintenant)).then((ok) => {
      if (ok) Q.bulle('Fichier CSV enregistré — il s\'ouvre dans Excel ou LibreOffice.');
      return ok;
    });
  }

  // Les lignes de la vue (période, filtre) ; une vue vide ne donne pas de fichier vide.
  function csvAgenda() {
    const lignes = Q.crochet('lignesVueAgenda') || [];
    if (!lignes.length) {
      Q.bulle('Aucune échéance dans la vue : choisissez « Tout » ou videz le filtre pour exporter les autres.');
      return Promise.resolve(false);
    }
    return exporterCSV(Q.lignesCSVAgenda(lignes), Q.nomFichierCSVAgenda(new Date())).then((ok) => {
      if (ok) Q.bulle(lignes.length > 1 ? lignes.length + ' échéances exportées en CSV.' : '1 échéance exportée en CSV.');
      return ok;
    });
  }

  // --- Textes copiés --------------------------------------------------------------------------------

  function markdownDossier() {
    if (!dossierOuvert()) return Promise.resolve(false);
    return copier(Q.texteMarkdown(Q.app), 'Note Markdown copiée.');
  }

  function copierListePieces() {
    if (!dossierOuvert()) return Promise.resolve(false);
    return copier(Q.texteListePieces(Q.app), 'Liste des pièces copiée.');
  }

  Object.assign(Q, {
    copier, exporterICS, exporterICSDirect, exporterCSV, csvDossier, exporterCSVDossier: csvDossier, csvAgenda,
    markdownDossier, copierMarkdown: markdownDossier, copierListePieces, majExportCalendrier,
  });
})(typeof window !== 'undefined' ? window : globalThis);
