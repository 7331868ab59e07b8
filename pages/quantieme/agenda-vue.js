// pages/quantieme/agenda-vue.js — l'écran « Mes affaires » et ce qui l'entoure : dépôt des dossiers
// dans le portefeuille, miroir du dossier ouvert, ajout et retrait depuis le menu, lignes cochables,
// fichier de l'agenda, case « Mémoriser l'agenda », bandeau des rappels et notification du jour.
// Publie (dans window.Quantieme) : deposerDossier, synchroniserPortefeuille, basculerAgenda,
// basculerPortefeuille, majMenuDossier, echeancesGlobales, lignesVueAgenda, dessinerAgenda,
// accomplirDepuisAgenda, enregistrerAgenda, afficherRappels, majBandeauRappels, notifierRappels,
// notifierJour, basculerMemoAgenda. Attend : agenda.js,
// calendrier.js, moteur.js, points.js (niveauUrgence), etat.js, outils.js, dossier.js ; à l'appel :
// appliquerEtat, marquerEnregistre, aDesModifications, rafraichir, montrerEcran, csvAgenda, et le
// crochet facultatif imprimerAgenda.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const CLE_PREFS = 'quantieme_prefs';

  // La préférence « mémoriser » vit dans les préférences de la page ; sans le module des
  // préférences, on la relit et l'écrit ici, sans toucher aux autres réglages.
  function lirePrefs() {
    try {
      const o = JSON.parse(Q.lireStockage(CLE_PREFS) || 'null');
      return o && typeof o === 'object' && !Array.isArray(o) ? o : {};
    } catch (e) {
      return {};
    }
  }
  if (typeof Q.app.memoAgenda !== 'boolean') Q.app.memoAgenda = lirePrefs().memoAgenda === true;

  function ecrirePreferenceMemo() {
    if (typeof Q.enregistrerPrefs === 'function') { Q.enregistrerPrefs(); return; }
    const p = lirePrefs();
    p.memoAgenda = !!Q.app.memoAgenda;
    Q.ecrireStockage(CLE_PREFS, JSON.stringify(p));
  }

  // --- Portefeuille ---------------------------------------------------------------------------------

  function deposerDossier(etat, silencieux) {
    const i = Q.deposerDans(Q.app.portefeuille, etat);
    if (i < 0) {
      if (!silencieux) Q.bulle('Procédure inconnue dans ce fichier.');
      return -1;
    }
    Q.planifierMemoAgenda();
    return i;
  }

  // L'affaire du dossier ouvert partage sa procédure et ses échéances calculées.
  function synchroniserPortefeuille() {
    const i = Q.app.indexCourant;
    if (!Q.app.procedure || i < 0 || !Q.app.portefeuille[i]) return;
    Q.app.portefeuille[i] = {
      etat: Q.etatDossier(),
      hydrate: {
        procedure: Q.app.procedure, depart: Q.app.depart, distance: Q.app.distance, alsace: Q.app.alsace,
        echeances: Q.app.echeances, reponses: Q.app.reponses, dossier: Q.app.dossier, carnet: Q.app.carnet,
        pieces: Q.app.piecesCochees,
      },
    };
    Q.planifierMemoAgenda();
  }

  function majMenuDossier() {
    const item = Q.$('menu-portefeuille');
    if (!item) return;
    const b = item.querySelector('b');
    const texte = Q.app.indexCourant >= 0 ? 'Retirer de la liste de mes affaires' : 'Ajouter à la liste de mes affaires';
    if (b) b.textContent = texte; else item.textContent = texte;
  }

  function basculerAgenda() {
    if (!Q.app.procedure) { Q.bulle("Choisissez d'abord une procédure."); return; }
    if (Q.app.indexCourant >= 0) {
      Q.app.portefeuille.splice(Q.app.indexCourant, 1);
      Q.app.indexCourant = -1;
      Q.planifierMemoAgenda();
      Q.bulle('Dossier retiré de la liste de vos affaires.');
    } else {
      const i = deposerDossier(Q.etatDossier(), false);
      if (i < 0) return;
      Q.app.indexCourant = i;
      synchroniserPortefeuille();  // l'affaire partage les objets du dossier ouvert
      Q.bulle('Dossier ajouté — ' + Q.app.portefeuille.length + ' en tout dans « Mes affaires ».');
    }
    Q.$('bt-agenda').hidden = !Q.app.portefeuille.length;
    majMenuDossier();
    afficherRappels();
  }

  // --- L'écran -------------------------------------------------------------------------------------

  function echeancesGlobales() {
    return Q.lignesAgenda(Q.app.portefeuille, Q.app.vue, new Date());
  }

  const pluriel = (n, mot) => n + ' ' + mot + (n > 1 ? 's' : '');

  function ligneHTML(l) {
    const e = l.etape;
    const urgence = Q.niveauUrgence(l.jours);
    const badge = Q.badgeAgenda(e);
    const jour = Q.JOURS[l.date.getDay()].slice(0, 3) + '.';
    const fond = [e.texte].concat(l.majore ? ['+ distance'] : []).filter((x) => x);
    return html`<li class="ag-ligne${urgence ? html` u-${urgence}` : ''}" data-i="${l.index}" data-etape="${
      e.id}"><button type="button" class="ag-coche" title="Marquer comme accompli" aria-label="Marquer comme accompli">✓</button><span class="ag-date"><b>${
      Q.deuxChiffres(l.date.getDate())} ${Q.moisCourt(l.date)}</b> ${jour}</span><span class="ag-jours">${Q.texteJours(l.jours)}</span><span class="ag-texte"><b>${
      l.dossier}</b> ${e.libelle}<small>${[l.procedure].concat(fond.length ? [fond.join(' · ')] : []).join(' · ')}</small></span><span class="ag-badge${
      badge === 'Impératif' ? html` plein` : ''}">${badge}</span></li>`;
  }

  function dessinerAgenda() {
    const zone = Q.$('agenda-contenu');
    if (!zone) return;
    const fixe = document.querySelector('#agenda > [data-ouvrir-fichier]');
    if (fixe) fixe.hidden = true;  // l'en-tête de l'agenda porte déjà ce bouton
    const champ = Q.$('ag-filtre');
    const focus = champ && document.activeElement === champ ? [champ.selectionStart, champ.selectionEnd] : null;
    const lignes = echeancesGlobales();
    const retards = lignes.filter((l) => l.jours < 0).length;
    const compte = [pluriel(Q.app.portefeuille.length, 'dossier') + ' · ' + pluriel(lignes.length, 'échéance')];
    if (retards) compte.push(html` · <span class="rouge">${retards} en retard</span>`);
    if (Q.app.indexCourant >= 0 && Q.aDesModifications()) compte.push(html` · <span class="rouge">⬤ dossier ouvert non enregistré</span>`);
    const v = Q.app.vue;
    const vide = (v.filtre || '').trim() || v.impSeuls ? 'Aucune échéance ne correspond à ce filtre.'
      : 'Aucune échéance à venir sur cette période.';
    const elements = Q.elementsAgenda(lignes, v.tri);
    zone.innerHTML =
      html`<p class="ag-compte">${compte}</p><div class="ag-actions"><button type="button" data-ouvrir-fichier>Ouvrir des dossiers</button><button type="button" data-ag="enregistrer">Enregistrer</button><button type="button" data-ag="csv">CSV</button>${
        typeof Q.imprimerAgenda === 'function' ? html`<button type="button" data-ag="imprimer">Imprimer</button>` : ''}</div><div class="ag-filtres barre-filtres"><input id="ag-filtre" type="search" placeholder="Filtrer : dossier, procédure, étape…" value="${
        v.filtre || ''}">${Q.HORIZONS.map(([n, t]) => html`<button type="button" data-horizon="${n}" aria-pressed="${v.horizon === n}">${
        t}</button>`)}<label>Trier <select id="ag-tri">${Q.TRIS.map(([k, t]) => html`<option value="${k}"${v.tri === k ? html` selected` : ''}>${t}</option>`)}</select></label><label><input type="checkbox" id="ag-imp"${
        v.impSeuls ? html` checked` : ''}> Impératifs seuls</label></div>${lignes.length ? html`<ul class="ag-liste">${elements.map((x) => x.ligne ? ligneHTML(x.ligne) : html`<li class="ag-separateur${x.retard ? html` rouge` : ''}" role="presentation">${x.separateur}</li>`)}</ul>` : html`<p class="empty-state">${vide}</p>`}<label class="ag-memo"><input type="checkbox" id="ag-memo"${
        Q.app.memoAgenda ? html` checked` : ''}> <b>Mémoriser l'agenda sur cet appareil</b> — il sera rouvert au démarrage, avec un rappel des échéances en retard ou à moins de ${
        Q.RAPPEL_JOURS} jours. Sinon, rien n'est conservé par le navigateur : enregistrez l'agenda dans un fichier pour tout retrouver.</label>`;
    if (focus) {
      const nouveau = Q.$('ag-filtre');
      nouveau.focus();
      nouveau.setSelectionRange(focus[0], focus[1]);
    }
  }

  function accomplirDepuisAgenda(index, idEtape) {
    const entree = Q.app.portefeuille[index];
    const e = entree && entree.hydrate.procedure.etapes.find((x) => x.id === idEtape);
    if (!e) return;
    e.fait = !e.fait;
    e.faitLe = e.fait ? Q.cle(new Date()) : '';
    const etapes = entree.etat.etapes || (entree.etat.etapes = {});
    const diff = etapes[idEtape] || {};
    delete diff.k;
    delete diff.kl;
    if (e.fait) {
      // k et kl à leur place dans l'ordre des clés du format, avant les corrections.
      const avant = {};
      const apres = {};
      for (const [k, val] of Object.entries(diff)) (k === 'f' || k === 'it' ? avant : apres)[k] = val;
      etapes[idEtape] = { ...avant, k: 1, kl: e.faitLe, ...apres };
    } else if (Object.keys(diff).length) {
      etapes[idEtape] = diff;
    } else {
      delete etapes[idEtape];
    }
    // Les différences restent dans l'ordre des étapes du dossier : l'empreinte compare des textes.
    const h = entree.hydrate;
    const rangees = {};
    for (const x of h.procedure.etapes) if (etapes[x.id]) rangees[x.id] = etapes[x.id];
    for (const k of Object.keys(etapes)) if (!rangees[k]) rangees[k] = etapes[k];
    entree.etat.etapes = rangees;
    h.echeances = Q.calculerEcheances(h.procedure, h.depart,
      { alsace: !!h.alsace, distanceMois: Q.optionsCalcul(h).distanceMois, reponses: h.reponses });
    if (index === Q.app.indexCourant) {
      Q.app.echeances = h.echeances;
      Q.rafraichir();
    }
    Q.planifierMemoAgenda();
    dessinerAgenda();
    afficherRappels();
    Q.bulle(e.fait ? 'Accompli — ' + e.libelle.slice(0, 48) : 'Rétabli en « à faire ».');
  }

  function enregistrerAgenda() {
    if (!Q.app.portefeuille.length) { Q.bulle("Aucun dossier dans l'agenda."); return Promise.resolve(false); }
    synchroniserPortefeuille();
    const ouvert = Q.app.indexCourant >= 0 ? JSON.stringify(Q.app.portefeuille[Q.app.indexCourant].etat) : null;
    const texte = JSON.stringify(Q.fichierAgenda(Q.app.portefeuille), null, 2);
    const n = Q.app.portefeuille.length;
    return telechargerFichier(Q.nomFichierAgenda(new Date()), texte, 'application/json').then((ok) => {
      if (!ok) return false;
      if (ouvert) Q.marquerEnregistre(ouvert);  // l'état écrit dans le fichier, pas celui d'après
      Q.bulle(n > 1 ? n + ' dossiers enregistrés dans un seul fichier.' : '1 dossier enregistré dans un seul fichier.');
      return true;
    });
  }

  function basculerMemoAgenda(actif) {
    if (actif) {
      Q.activerMemoAgenda();
      ecrirePreferenceMemo();
      Q.bulle('Agenda mémorisé sur cet appareil.');
    } else {
      Q.desactiverMemoAgenda();
      ecrirePreferenceMemo();
      Q.bulle("L'agenda n'est plus conservé par le navigateur.");
    }
    Q.$('bt-agenda').hidden = !Q.app.portefeuille.length;
    if (Q.app.vue.ecran === 'agenda') dessinerAgenda();
  }

  // --- Rappels ------------------------------------------------------------------------------------

  const notificationsOffertes = () => typeof global.Notification === 'function' && !global.ordalisNatif;

  function afficherRappels() {
    const zone = Q.$('bandeau-rappels');
    if (!zone) return;
    const r = Q.echeancesARappeler(Q.app.portefeuille, new Date());
    if (!Q.app.portefeuille.length || (!r.retard.length && !r.proche.length)) { zone.hidden = true; return; }
    const morceaux = [];
    if (r.retard.length) {
      morceaux.push(pluriel(r.retard.length, 'échéance') + ' en retard' + (r.proche.length ? ' · ' : ''));
    }
    if (r.proche.length) {
      const p = r.proche[0];
      morceaux.push(html`<b>${r.proche.length}</b> dans les ${Q.RAPPEL_JOURS} jours — la prochaine : <b>${
        p.etape.libelle}</b> (${p.dossier}, ${p.jours === 0 ? "aujourd'hui" : 'J − ' + p.jours})`);
    }
    const permission = notificationsOffertes() ? global.Notification.permission : 'denied';
    zone.innerHTML = html`<p>${morceaux}</p><button type="button" data-rappel="voir">Voir l'agenda</button>${
      notificationsOffertes() && permission === 'default' ? html`<button type="button" data-rappel="notif">Notifications système</button>` : ''}<button type="button" data-rappel="masquer">Masquer</button>`;
    zone.classList.toggle('alerte', r.retard.length > 0);
    zone.hidden = false;
  }

  function notifierRappels() {
    try {
      const permise = notificationsOffertes() && global.Notification.permission === 'granted';
      const maintenant = new Date();
      const n = Q.notificationDuJour({
        permise, rappelsSuite: Q.lireStockage('ordalis_rappels'), dernierJour: Q.lireStockage(Q.CLE_RAPPEL_JOUR),
        rappels: Q.echeancesARappeler(Q.app.portefeuille, maintenant), maintenant,
      });
      if (!n) return false;
      new global.Notification(n.titre, { body: n.corps });
      Q.ecrireStockage(Q.CLE_RAPPEL_JOUR, Q.cle(maintenant));
      return true;
    } catch (e) {
      return false;  // le bandeau reste le rappel
    }
  }

  function demanderNotifications(bouton) {
    bouton.remove();
    const demande = global.Notification.requestPermission();
    Promise.resolve(demande).then((p) => {
      if (p !== 'granted') return;
      Q.ecrireStockage(Q.CLE_RAPPEL_JOUR, '');
      notifierRappels();
    }, () => {});
  }

  // --- Branchements ---------------------------------------------------------------------------------

  function installerAgenda() {
    const zone = Q.$('agenda-contenu');
    if (zone) {
      zone.addEventListener('click', (ev) => {
        const horizon = ev.target.closest('[data-horizon]');
        if (horizon) { Q.app.vue.horizon = Number(horizon.dataset.horizon); dessinerAgenda(); return; }
        const action = ev.target.closest('[data-ag]');
        if (action) {
          if (action.dataset.ag === 'enregistrer') enregistrerAgenda();
          else if (action.dataset.ag === 'csv') Q.crochet('csvAgenda');
          else if (action.dataset.ag === 'imprimer') Q.crochet('imprimerAgenda');
          return;
        }
        const ligne = ev.target.closest('.ag-ligne');
        if (!ligne) return;
        const index = Number(ligne.dataset.i);
        if (ev.target.closest('.ag-coche')) { accomplirDepuisAgenda(index, ligne.dataset.etape); return; }
        const entree = Q.app.portefeuille[index];
        if (entree && (index === Q.app.indexCourant || Q.confirmerAbandon('Ouvrir ce dossier les abandonnera.'))) {
          Q.appliquerEtat(entree.etat, index);
        }
      });
      zone.addEventListener('input', (ev) => {
        if (ev.target.id === 'ag-filtre') { Q.app.vue.filtre = ev.target.value; dessinerAgenda(); }
      });
      zone.addEventListener('change', (ev) => {
        if (ev.target.id === 'ag-tri') { Q.app.vue.tri = ev.target.value; dessinerAgenda(); }
        if (ev.target.id === 'ag-imp') { Q.app.vue.impSeuls = ev.target.checked; dessinerAgenda(); }
        if (ev.target.id === 'ag-memo') basculerMemoAgenda(ev.target.checked);
      });
    }
    const bandeau = Q.$('bandeau-rappels');
    if (bandeau) {
      bandeau.addEventListener('click', (ev) => {
        const b = ev.target.closest('[data-rappel]');
        if (!b) return;
        if (b.dataset.rappel === 'voir') { Q.montrerEcran('agenda'); bandeau.hidden = true; }
        if (b.dataset.rappel === 'masquer') bandeau.hidden = true;
        if (b.dataset.rappel === 'notif') demanderNotifications(b);
      });
    }
    // L'agenda mémorisé est écrit tout de suite quand la page se cache ou s'en va.
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') Q.memoriserAgenda(); });
    global.addEventListener('pagehide', () => Q.memoriserAgenda());
  }

  installerAgenda();

  Object.assign(Q, {
    deposerDossier, synchroniserPortefeuille, basculerAgenda, basculerPortefeuille: basculerAgenda, majMenuDossier,
    echeancesGlobales, lignesVueAgenda: echeancesGlobales, dessinerAgenda, accomplirDepuisAgenda, enregistrerAgenda,
    afficherRappels, majBandeauRappels: afficherRappels, notifierRappels, notifierJour: notifierRappels,
    basculerMemoAgenda,
  });
})(typeof window !== 'undefined' ? window : globalThis);
